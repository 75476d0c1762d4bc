/*
 * Splits a received datagram into header, payload and acknowledged id, refusing it when the
 * lengths do not agree.
 */
#include "net/KNetDatagram.h"

#include "base/KByteReader.h"

bool KReadDatagram(const uint8_t* data, size_t received, KNetDatagram& datagram)
{
    if (received < KNetHeaderSize || received > KNetMaxDatagram)
        return false;
    KByteReader reader(data, received);
    datagram.Header = reader.U16();
    datagram.Length = KNetHeader::Length(datagram.Header);
    datagram.Payload = reader.Take(datagram.Length);
    // A length field of 10 with 6 bytes left fails here; a zero length is valid. Bytes beyond the
    // stated length are ignored.
    if (!datagram.Payload && datagram.Length > 0)
        return false;
    datagram.AckedId = -1;
    if (KNetHeader::IsAck(datagram.Header)) {
        if (datagram.Length != KNetAckLength)
            return false;
        KByteReader ack(datagram.Payload, datagram.Length);
        datagram.AckedId = ack.I32();
    }
    return true;
}
