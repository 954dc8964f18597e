// The toolbox's message-identifier classes for the point-set class
// lowdiscset. Each object stands for one identifier and its English message.
#pragma once

#include <cstddef>
#include <cstdint>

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

// Input 1 is not a real full double array: of another class, sparse or
// complex.
class NUMTBX_MSG_API BasesNotRealDouble : public resource_core::BaseMsgID {
public:
    BasesNotRealDouble();
    ~BasesNotRealDouble() override;
};

// The permutation rows up to a base would hold more values than a host can
// hold; the message names the base as given and its element of input 1
// (from 1).
class NUMTBX_MSG_API BaseTooLarge : public resource_core::BaseMsgID {
public:
    BaseTooLarge(double base, size_t element);
    ~BaseTooLarge() override;

private:
    char text_[256];
};

}  // namespace lowdiscset
}  // namespace numtbx
