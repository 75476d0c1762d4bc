/*
 * Serialises an indexed mesh into one byte vector, header first, then indices, then the vertex
 * streams, splitting numbers by shifts so that the byte order does not depend on the machine.
 */
#include "tools/MeshWriter.h"

#include <cstring>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(value >> shift));
}

void PutFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    // Copies the float's bit pattern; a cast would convert the value instead.
    memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}

} // namespace

std::vector<uint8_t> WriteMesh(int vertexCount, const std::vector<uint16_t>& indices,
                               const std::vector<MeshStreamSource>& streams)
{
    std::vector<uint8_t> out = {'M', '3', 'D', ' ', 1, 0, 0, 0};
    PutU32(out, uint32_t(streams.size()));
    PutU32(out, uint32_t(vertexCount));
    PutU32(out, uint32_t(indices.size()));
    PutU32(out, 2);
    for (uint16_t index : indices) {
        out.push_back(uint8_t(index));
        out.push_back(uint8_t(index >> 8));
    }
    // No length is stored per stream, so Values must hold exactly what the vertex count and the
    // usage imply.
    for (const MeshStreamSource& stream : streams) {
        PutU32(out, uint32_t(stream.UsageHint));
        PutU32(out, 0);
        for (float value : stream.Values)
            PutFloat(out, value);
    }
    return out;
}
