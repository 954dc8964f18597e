#include "numtbx_msg.h"

namespace numtbx {
namespace lowdiscset {

NumInputsBitrevOrder::NumInputsBitrevOrder()
    : BaseMsgID("numtbx:lowdiscset:NumInputsBitrevOrder",
                "bitrevOrder takes one input, a double array of bases, or two inputs, one base and a "
                "permutation table.")
{
}
NumInputsBitrevOrder::~NumInputsBitrevOrder() = default;

OnlyOneBasePerm::OnlyOneBasePerm()
    : BaseMsgID("numtbx:lowdiscset:OnlyOneBasePerm",
                "With a permutation table, bitrevOrder takes exactly one base.")
{
}
OnlyOneBasePerm::~OnlyOneBasePerm() = default;

NoPermDataForBase::NoPermDataForBase()
    : BaseMsgID("numtbx:lowdiscset:NoPermDataForBase",
                "The permutation table holds no stored permutation that serves this base.")
{
}
NoPermDataForBase::~NoPermDataForBase() = default;

}  // namespace lowdiscset
}  // namespace numtbx
