#pragma once
// The text of a caught error as a learner reads it after a fixed message ("加载数据失败: " …): the
// server's or the transport's own message for a request error, the reader's message otherwise.
#include <QString>
#include <exception>

QString errorTextOf(std::exception_ptr error);
