#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

#include "qt_application.h"
#include "quorvelle/appkit/task.h"
#include "test_support.h"

namespace {

using namespace quorvelle::appkit;

class AppkitTask : public ::testing::Test {
 protected:
  void SetUp() override { quorvelle::test::qtApplication(); }
  QString dir() { return QString::fromStdString(quorvelle::test::makeTempDir("task").string()); }
};

std::unique_ptr<Task> shell(const QString& script) {
  auto task = std::make_unique<Task>();
  task->setProgram(QStringLiteral("/bin/sh"));
  task->setArguments({QStringLiteral("-c"), script});
  return task;
}

TEST_F(AppkitTask, EveryObserverHearsWhichTaskEnded) {
  auto quick = shell(QStringLiteral("exit 3"));
  auto slow = shell(QStringLiteral("read line; exit 0"));  // its input is the null device: ends at once too
  std::vector<Task*> first, second;
  auto c1 = QObject::connect(&TaskCenter::instance(), &TaskCenter::taskDidTerminate, [&](Task* t) { first.push_back(t); });
  auto c2 = QObject::connect(&TaskCenter::instance(), &TaskCenter::taskDidTerminate, [&](Task* t) { second.push_back(t); });
  ASSERT_TRUE(quick->launch().ok());
  ASSERT_TRUE(slow->launch().ok());
  EXPECT_TRUE(quorvelle::test::processEventsUntil([&] { return first.size() == 2; }));
  QObject::disconnect(c1);
  QObject::disconnect(c2);
  EXPECT_EQ(first, second);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0], first[1]);
  for (Task* t : first) EXPECT_TRUE(t == quick.get() || t == slow.get());
  EXPECT_EQ(quick->terminationStatus(), 3);
  EXPECT_FALSE(quick->isRunning());
}

TEST_F(AppkitTask, ChildGetsItsEnvironmentAndItsOutputGoesNowhere) {
  const QString out = dir() + QStringLiteral("/env.txt");
  auto task = shell(QStringLiteral("printf '%s|%s' \"$LANG\" \"$EXTRA\" > \"$OUT\"; echo noise; echo noise >&2"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
  env.insert(QStringLiteral("EXTRA"), QStringLiteral("yes"));
  env.insert(QStringLiteral("OUT"), out);
  task->setEnvironment(env);
  task->setOutputDiscarded(true);
  bool ended = false;
  auto c = QObject::connect(&TaskCenter::instance(), &TaskCenter::taskDidTerminate, [&](Task* t) { ended |= t == task.get(); });
  ASSERT_TRUE(task->launch().ok());
  EXPECT_TRUE(quorvelle::test::processEventsUntil([&] { return ended; }));
  QObject::disconnect(c);
  QFile file(out);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("en_US.UTF-8|yes"));
  EXPECT_NE(qgetenv("EXTRA"), QByteArray("yes")) << "our own environment is unchanged";
}

TEST_F(AppkitTask, ADroppedHandleLeavesTheChildRunningUnlessToldOtherwise) {
  const QString folder = dir();
  const QString kept = folder + QStringLiteral("/kept"), killed = folder + QStringLiteral("/killed");
  const QString gate = folder + QStringLiteral("/gate");
  // Each child waits for the gate file, then leaves its mark.
  auto waitThenTouch = [&](const QString& mark) {
    return QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done; touch '%2'").arg(gate, mark);
  };
  int endings = 0;
  auto c = QObject::connect(&TaskCenter::instance(), &TaskCenter::taskDidTerminate, [&](Task*) { ++endings; });
  {
    auto keep = shell(waitThenTouch(kept));
    auto stop = shell(waitThenTouch(killed));
    stop->setWhenDropped(Task::WhenDropped::Terminate);
    ASSERT_TRUE(keep->launch().ok());
    ASSERT_TRUE(stop->launch().ok());
  }
  QFile(gate).open(QIODevice::WriteOnly);
  EXPECT_TRUE(quorvelle::test::processEventsUntil([&] { return QFileInfo::exists(kept); }));
  EXPECT_FALSE(QFileInfo::exists(killed));
  QObject::disconnect(c);
  EXPECT_EQ(endings, 0) << "no one is told about a task whose handle is gone";
}

TEST_F(AppkitTask, AProgramThatCannotRunIsAnErrorValue) {
  Task task;
  task.setProgram(QStringLiteral("/nonexistent/osascript"));
  const Status status = task.launch();
  EXPECT_EQ(status.code(), ErrorCode::StartFailed);
  EXPECT_FALSE(task.isRunning());
}

}  // namespace
