// What the two halves of an isolated call share: the bytes a call and its
// outcome travel in, and the outcome of a call that crashed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "isolate.h"

namespace mexhost::isolate_detail {

void put_u64(std::string& out, uint64_t v);
void put_text(std::string& out, const std::string& s);
void put_array(std::string& out, const mxArray* a);

// Reads back what the put_ functions wrote; each returns false on bytes cut
// short.
class Reader {
public:
    explicit Reader(const std::string& in) : in_(in) {}
    bool u64(uint64_t& v);
    bool bytes(void* to, uint64_t n);
    bool text(std::string& s);
    bool done() const { return p_ == in_.size(); }

private:
    const std::string& in_;
    size_t p_ = 0;
};
bool read_array(Reader& in, standin::ArrayPtr& a, int depth);

// The call in the child, as bytes for the parent; running out of memory
// there is the call's own "Out of memory.", as it is in the parent.
std::string child_outcome(standin::Loader& loader, const std::string& name, int nlhs,
                          const std::vector<const mxArray*>& inputs);
standin::CallOutcome crashed(const std::string& name, const std::string& how);

}  // namespace mexhost::isolate_detail
