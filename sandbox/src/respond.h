// Writing an answer to the HTTP response, with the answer-shape and slow-answer fault
// switches applied on the way out.
#pragma once

#include <httplib.h>

#include <string>

#include "answer.h"
#include "params.h"
#include "service.h"

namespace sandbox {

struct AnswerFormat {
  Format format = Format::Xml;
  bool noJsonCallback = false;
};

// The format a request asks for, or the service's "format not found" answer.
std::optional<AnswerFormat> answerFormat(const Params& params, Answer& error);

void sendAnswer(Service& svc, const std::string& target, Answer answer, AnswerFormat format,
                httplib::Response& res);

// Applies "http" and "fail" switches for a target; true when a fault answered.
bool answerInjectedFault(Service& svc, const std::string& target, AnswerFormat format,
                         httplib::Response& res);
// Waits as a "delay" switch says.
void applyDelay(Service& svc, const std::string& target);

}  // namespace sandbox
