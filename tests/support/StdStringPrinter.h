#pragma once
// QCOMPARE shows std::string values (the bytes a peer received) the way it shows a QByteArray,
// quoted and with control bytes escaped; left to itself, Qt shows nothing of them.
#include <QTest>

#include <string>

namespace QTest {

template <>
inline char* toString(const std::string& text)
{
    return toPrettyCString(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace QTest
