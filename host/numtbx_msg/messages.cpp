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
                "The permutation table has no stored permutation for this base: for base b, cell "
                "ceil(log2(b)) of the table (cell 64 for base 0, none for base 1) must hold a double "
                "array with at least b values below b.")
{
}
NoPermDataForBase::~NoPermDataForBase() = default;

}  // namespace lowdiscset
}  // namespace numtbx
