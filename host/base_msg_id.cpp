/*
 * Stores the identifier and message as bare pointers, copying neither text.
 */
#include "resource_core/BaseMsgID.h"

namespace resource_core {

BaseMsgID::BaseMsgID(const char* identifier, const char* message) : identifier_(identifier), message_(message)
{
}

BaseMsgID::~BaseMsgID() = default;

}  // namespace resource_core
