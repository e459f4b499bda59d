#pragma once
// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection, no final XOR): protects
// the block transfer frames and checks whole files. Table-driven; Crc16Init builds the table.

#include <cstdint>

#include "support/types.h"

namespace vistrel {

void Crc16Init();
uint16_t Crc16Of(const ByteString& data);
// Two bytes, high first, as frames and the download job store a CRC.
ByteString Crc16Bytes(uint16_t crc);

}  // namespace vistrel
