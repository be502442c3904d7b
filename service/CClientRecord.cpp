/*
 * Ties a registry entry to its connection in both directions and closes the connection when the
 * entry ends.
 */
#include "service/CClientRecord.h"

#include "service/CClientSocket.h"

CClientRecord::CClientRecord(CClientSocket* pSocket) : m_pSocket(pSocket)
{
    pSocket->m_pRecord = this;
}

CClientRecord::~CClientRecord() = default;

void CClientRecord::SClose::operator()(CClientSocket* pSocket) const
{
    // Cleared first because Close calls back into the owner while this entry is being destroyed.
    pSocket->m_pRecord = nullptr;
    pSocket->Close();
}
