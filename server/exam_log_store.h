// The SQL of exam logs: the finished mock exams each learner reports, listed newest first.
#pragma once

#include "database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace drovana::server {

struct ExamLog {
    std::int64_t id = 0, userId = 0;
    std::string car;
    std::int64_t exam = 0, score = 0, minut = 0, sikut = 0, createdAt = 0;
    std::string clientId; // the reporting client's own id for the log; empty when it sent none
    std::string bank;     // the special bank the exam was of; empty for the subject's own bank
};

class ExamLogStore {
public:
    explicit ExamLogStore(Connection& c) : _c(c) {}

    // Stores a log (its id is ignored) and returns the id it got. A log whose client id the user
    // already stored is not stored again: the id is that of the one stored first.
    std::int64_t add(const ExamLog& log);
    // A user's logs of one vehicle type, subject and bank: how many, and one page, newest first.
    std::int64_t count(std::int64_t userId, const std::string& car, std::int64_t exam,
                       const std::string& bank);
    std::vector<ExamLog> page(std::int64_t userId, const std::string& car, std::int64_t exam,
                              const std::string& bank, std::int64_t limit, std::int64_t offset);

private:
    Connection& _c;
};

} // namespace drovana::server
