// Loading a full question bank from the documented JSON import format (see the README), with
// validation that names the record and the field of every error.
#pragma once

#include "database.h"
#include "util.h"

#include <stdexcept>
#include <string>

namespace drovana::server {

class ImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ImportSummary {
    size_t questions = 0, manfenxuexi = 0, zhuxiaohuifu = 0, sanli = 0, signTypes = 0, signs = 0,
           categories = 0;
};

// Validates the whole document first; then replaces the bank (questions, special banks, vehicle
// types, signs) in one transaction. Accounts and study records are kept.
ImportSummary importBank(Connection& c, const json& doc);
ImportSummary importBankFile(Connection& c, const std::string& path);
// Adds n generated questions (for benchmarks); returns the first new id.
std::int64_t addSyntheticQuestions(Connection& c, std::int64_t n);

} // namespace drovana::server
