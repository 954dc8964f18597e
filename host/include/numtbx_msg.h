// The toolbox's message-identifier classes for the point-set class
// lowdiscset. Each object stands for one identifier and its English message.
#pragma once

#include "mxexport.h"
#include "resource_core/BaseMsgID.h"

namespace numtbx {
namespace lowdiscset {

class NUMTBX_MSG_API NumInputsBitrevOrder : public resource_core::BaseMsgID {
public:
    NumInputsBitrevOrder();
    ~NumInputsBitrevOrder() override;
};

class NUMTBX_MSG_API OnlyOneBasePerm : public resource_core::BaseMsgID {
public:
    OnlyOneBasePerm();
    ~OnlyOneBasePerm() override;
};

class NUMTBX_MSG_API NoPermDataForBase : public resource_core::BaseMsgID {
public:
    NoPermDataForBase();
    ~NoPermDataForBase() override;
};

}  // namespace lowdiscset
}  // namespace numtbx
