// Base of every message-identifier class: an identifier such as
// "numtbx:lowdiscset:NoPermDataForBase" and the English message it stands
// for. The host's identified error exit reads both through this base.
#pragma once

#include "mxexport.h"

namespace resource_core {

class NUMTBX_MX_API BaseMsgID {
public:
    virtual ~BaseMsgID();

    const char* identifier() const { return identifier_; }
    const char* message() const { return message_; }

protected:
    // Both texts must outlive the object; message classes pass literals.
    BaseMsgID(const char* identifier, const char* message);

private:
    BaseMsgID(const BaseMsgID&) = delete;
    BaseMsgID& operator=(const BaseMsgID&) = delete;

    const char* identifier_;
    const char* message_;
};

}  // namespace resource_core
