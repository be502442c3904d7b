/*
 * Reads a resource file into memory and walks its tree from the root, checking offsets and lengths
 * against the block before it follows them. ReadChecked limits the size and hands the bytes to
 * IsWellFormed, which uses CReader for bounds checks and big-endian numbers. Only the structure is
 * examined: compressed contents are not unpacked.
 */
#include "platform/ResourceFile.h"

#include <QFile>
#include <QtEndian>

#include <vector>

namespace ResourceFile {

namespace {

constexpr quint16 kFlagDirectory = 0x02;

// A view over bytes owned by the caller. U32 and U16 do not check their offset, so Holds must have
// covered it first.
class CReader
{
public:
    explicit CReader(QByteArrayView data) : m_data(data) {}

    // Whether nLength bytes from nOffset lie inside the block.
    bool Holds(qint64 nOffset, qint64 nLength) const
    {
        // Compares with the space left instead of adding offset and length, so the sum cannot
        // overflow.
        return nOffset >= 0 && nLength >= 0 && nOffset <= m_data.size() &&
               nLength <= m_data.size() - nOffset;
    }
    quint32 U32(qint64 nOffset) const { return qFromBigEndian<quint32>(m_data.data() + nOffset); }
    quint16 U16(qint64 nOffset) const { return qFromBigEndian<quint16>(m_data.data() + nOffset); }
    qint64 Size() const { return m_data.size(); }

private:
    QByteArrayView m_data;
};

} // namespace

bool IsWellFormed(QByteArrayView data)
{
    const CReader reader(data);
    // Five 4-byte fields: signature, version and the three offsets.
    if (!reader.Holds(0, 20) || !data.startsWith("qres"))
        return false;
    const quint32 nVersion = reader.U32(4);
    if (nVersion < 1 || nVersion > 3 || (nVersion >= 3 && !reader.Holds(0, 24)))
        return false;
    const qint64 nTree = reader.U32(8), nData = reader.U32(12), nNames = reader.U32(16);
    const qint64 nNodeSize = nVersion >= 2 ? 22 : 14;
    if (!reader.Holds(nTree, nNodeSize))
        return false;
    // The file states no node count, so this is the upper limit: the whole nodes that fit between
    // the tree offset and the end of the block.
    const qint64 nNodeCount = (reader.Size() - nTree) / nNodeSize;

    // Children always follow their parent, so the walk ends; each node is checked once.
    std::vector<bool> vecSeen(static_cast<std::size_t>(nNodeCount), false);
    std::vector<qint64> vecPending{0};
    while (!vecPending.empty()) {
        const qint64 nNode = vecPending.back();
        vecPending.pop_back();
        // Two directories may name the same child, which then is pending twice.
        if (vecSeen[static_cast<std::size_t>(nNode)])
            continue;
        vecSeen[static_cast<std::size_t>(nNode)] = true;
        const qint64 nAt = nTree + nNode * nNodeSize;
        if (nNode != 0) { // the root has no name
            const qint64 nName = nNames + reader.U32(nAt);
            // Six bytes hold the length and hash; a name of 5 units needs 10 more.
            if (!reader.Holds(nName, 6) || !reader.Holds(nName + 6, 2 * qint64(reader.U16(nName))))
                return false;
        }
        const quint16 nFlags = reader.U16(nAt + 4);
        if (nFlags & kFlagDirectory) {
            const qint64 nCount = reader.U32(nAt + 6), nFirst = reader.U32(nAt + 10);
            // Rejects children at or before their parent, which rules out cycles, and indexes
            // beyond vecSeen.
            if (nCount > 0 && (nFirst <= nNode || nFirst + nCount > nNodeCount))
                return false;
            for (qint64 i = 0; i < nCount; ++i)
                vecPending.push_back(nFirst + i);
        } else {
            const qint64 nBlock = nData + reader.U32(nAt + 10);
            if (!reader.Holds(nBlock, 4) || !reader.Holds(nBlock + 4, reader.U32(nBlock)))
                return false;
        }
    }
    return true;
}

std::optional<QByteArray> ReadChecked(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Read to the end rather than trusting the size, which may change while reading.
    QByteArray data = file.read(kMaxFileSize + 1);
    // The read asks for one byte above the limit, so a file of exactly kMaxFileSize passes and a
    // larger one shows itself here.
    if (data.size() > kMaxFileSize || !IsWellFormed(data))
        return std::nullopt;
    return data;
}

} // namespace ResourceFile
