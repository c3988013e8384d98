// SPDX-FileCopyrightText: 2026 Quillon Software
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catching what the program logs: every message of a quillon.* category while a LogCapture
// lives (other messages go on to the handler before it), and logging rules for a scope.

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <string>

namespace quillon::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Each message as "category: text".
    const QStringList& lines() const { return lines_; }
    bool contains(const QString& text) const;
    // Every line, for a failure message.
    std::string all() const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

// Logging rules in force while it lives ("quillon.video=true"); the program's own defaults
// afterwards.
class ScopedLogRules {
public:
    explicit ScopedLogRules(const QString& rules) { QLoggingCategory::setFilterRules(rules); }
    ~ScopedLogRules() { QLoggingCategory::setFilterRules(QString()); }
    ScopedLogRules(const ScopedLogRules&) = delete;
    ScopedLogRules& operator=(const ScopedLogRules&) = delete;
};

} // namespace quillon::testing
