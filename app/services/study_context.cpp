/*
 * Answers who is studying and in which language by calling functions installed from outside, with
 * fixed defaults until then.
 */
#include "services/study_context.h"

namespace study_context {
namespace {
std::function<QString()>& languageSource() {
    static std::function<QString()> source;
    return source;
}
std::function<std::optional<int>()>& learnerSource() {
    static std::function<std::optional<int>()> source;
    return source;
}
} // namespace

QString language() {
    const auto& source = languageSource();
    // Calling an empty std::function throws, so the source is tested first.
    return source ? source() : QStringLiteral("CN");
}

std::optional<int> learnerId() {
    const auto& source = learnerSource();
    return source ? source() : std::nullopt;
}

QString learnerKey() {
    const std::optional<int> learner = learnerId();
    // Learner 42 gives "u42".
    return learner ? QStringLiteral("u%1").arg(*learner) : QStringLiteral("guest");
}

void setLanguageSource(std::function<QString()> source) {
    languageSource() = std::move(source);
}

void setLearnerSource(std::function<std::optional<int>()> source) {
    // Replaces any earlier source; an empty function brings back the default of no learner.
    learnerSource() = std::move(source);
}
} // namespace study_context
