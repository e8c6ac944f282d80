#pragma once
// Who is studying and in which interface language, as the services need it for requests and study
// records. The app root's providers hold both and answer here, so the services never reach up to them.
#include <QString>
#include <functional>
#include <optional>

namespace study_context {
// "CN" when the interface is Chinese, "UG" otherwise; "CN" while nothing answers.
QString language();
// The signed-in learner's id; none while nothing answers or nobody is signed in.
std::optional<int> learnerId();
// The name of the signed-in learner's own storage (their study history, their remembered choices):
// "u" and the learner's id, "guest" while nobody is signed in.
QString learnerKey();

void setLanguageSource(std::function<QString()> source);
void setLearnerSource(std::function<std::optional<int>()> source);
} // namespace study_context
