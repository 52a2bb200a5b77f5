#pragma once

#include <QByteArray>
#include <QString>

/// Text files of this program are 8-bit. Valid UTF-8 is shown as such; any other byte is kept as
/// a lone surrogate (U+DC80..U+DCFF) so that a file loaded and written again keeps every byte.
namespace Text8 {
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);
}
