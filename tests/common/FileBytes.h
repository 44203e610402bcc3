#pragma once
// Whole-file reads and writes for tests that check what a save left on the disk.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quenby::test {

// Every byte of `path`, or "<unreadable>" when it cannot be opened.
inline QByteArray ReadAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes `bytes` as the whole of `path`; a failure fails the test.
inline void WriteAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace quenby::test
