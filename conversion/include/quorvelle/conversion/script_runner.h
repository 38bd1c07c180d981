// The script runner the conversion starts, and the environment it runs in.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace com::Mirrowdale::Quorvelle {

// $QUORVELLE_OSASCRIPT when set, else /usr/bin/osascript where it exists, else osascript
// found on PATH (the bare name when it is nowhere, so that the start fails and says so).
QString scriptRunnerPath();

// A copy of `base` with unbuffered output and a UTF-8 character set, replacing values of
// the same names; `base` itself is left alone.
QProcessEnvironment scriptRunnerEnvironment(
    const QProcessEnvironment& base = QProcessEnvironment::systemEnvironment());

}  // namespace com::Mirrowdale::Quorvelle
