// A set of occlusion queries as one GPU resource of the display: the GL query objects come into
// being at first use, are dropped with the GL context (on close and around the full-screen
// toggle) and made again after it, like every other resource. A result only counts within the
// frame whose drawing it measured.
#pragma once

#include "dis_resource.h"

namespace zolvane::display {

class OcclusionQueries : public Resource {
public:
    explicit OcclusionQueries(DisplayGL* display) : Resource(display) {}

    // At least count queries from now on.
    virtual void reserve(int count) = 0;
    virtual int getCount() const = 0;
    // Counts the samples that pass from here to endQuery into query index (0 to count - 1);
    // one query runs at a time.
    virtual void beginQuery(int index) = 0;
    virtual void endQuery() = 0;
    // The samples the last run of query index let pass; waits for the GL to have drawn them.
    virtual unsigned int getSamplesPassed(int index) = 0;
};

} // namespace zolvane::display
