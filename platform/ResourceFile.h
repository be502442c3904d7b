#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Reads a Qt binary resource file (.rcc) into memory and checks its structure, so that the
// copy can be registered with QResource from memory: Qt trusts every offset of a registered
// tree, and a file that is cut short or damaged would otherwise be read past its end.
//
// The layout, all numbers big-endian:
//   header   "qres", version (1..3), tree offset, data offset, names offset, [flags if >= 3]
//   tree     nodes of 14 bytes (version 1) or 22 bytes (2 and 3), node 0 the root:
//            name offset (4), flags (2; 1 zlib, 2 directory, 4 zstd), then for a directory
//            child count (4) and index of the first child (4), for a file territory (2),
//            language (2) and data offset (4); version 2 on adds a modification time (8)
//   names    length in UTF-16 units (2), hash (4), the UTF-16 characters
//   data     size (4), the bytes (compressed ones start with their own header)
namespace ResourceFile {

// The largest module file that is read.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// True when every node reachable from the root, its name and its data lie inside the block.
bool IsWellFormed(QByteArrayView data);
// The whole file, when it can be read, is not larger than kMaxFileSize and is well formed.
std::optional<QByteArray> ReadChecked(const QString& strPath);

} // namespace ResourceFile
