#pragma once
// Shared set-up of the window tests: a clock window in a temporary folder
// with a definition file of the test's own bytes.
#include "editor/Timer2.h"
#include "platform/sys/text.h"
#include "shell/Timer1.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

using platform::Bytes;
using platform::Cp932;

// A schedule line in the file's layout; week is a UTF-8 word.
inline Bytes Line(const std::string &from, const std::string &to, const std::string &time,
                  const std::string &week, const std::string &fname) {
  return from + "  " + to + "  " + time + "  " + Cp932(week) + "        " + fname;
}

inline Bytes ReadAll(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return "<unreadable>";
  const QByteArray data = f.readAll();
  return Bytes(data.constData(), static_cast<size_t>(data.size()));
}

inline void WriteAll(const QString &path, const Bytes &bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// The time the editor tests hand the clock: a Wednesday morning, so that no
// test depends on the hour or the day it runs at.
inline const platform::DateTime kEditorNow{2026, 12, 16, 10, 4, 30, 9 * 3600};

inline Bytes Today() {
  const platform::DateTime &now = kEditorNow;
  return platform::Format2(now.year % 100) + "/" + platform::Format2(now.month) + "/" +
         platform::Format2(now.day);
}
