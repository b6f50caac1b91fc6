/*
 * Hands out a QtSerialDevice as a SerialDevice that the caller owns.
 */
#include "serial/QtSerialDevice.h"

namespace serial {

std::unique_ptr<SerialDevice> makeSystemSerialDevice() { return std::make_unique<QtSerialDevice>(); }

}  // namespace serial
