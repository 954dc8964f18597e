#include "numtbx_msg.h"

namespace numtbx {
namespace lowdiscset {

NumInputsBitrevOrder::NumInputsBitrevOrder()
    : BaseMsgID("numtbx:lowdiscset:NumInputsBitrevOrder",
                "bitrevOrder takes one input, a full (not sparse) double array of bases, or two inputs: "
                "one base as a full double and a permutation table.")
{
}
NumInputsBitrevOrder::~NumInputsBitrevOrder() = default;

OnlyOneBasePerm::OnlyOneBasePerm()
    : BaseMsgID("numtbx:lowdiscset:OnlyOneBasePerm",
                "With a permutation table as input 2, input 1 of bitrevOrder must hold exactly one base.")
{
}
OnlyOneBasePerm::~OnlyOneBasePerm() = default;

NoPermDataForBase::NoPermDataForBase()
    : BaseMsgID("numtbx:lowdiscset:NoPermDataForBase",
                "The permutation table holds no stored permutation for this base: for a base b of bit "
                "length k = ceil(log2(b)) (64 for base 0; base 1 has none), cell k of the table must "
                "hold a full double array with at least b values below b.")
{
}
NoPermDataForBase::~NoPermDataForBase() = default;

}  // namespace lowdiscset
}  // namespace numtbx
