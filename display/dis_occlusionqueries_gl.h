// The occlusion queries of a GL context (GL 1.5).
#pragma once

#include <vector>

#include "dis_occlusionqueries.h"

namespace zolvane::display {

class OcclusionQueries_GL : public OcclusionQueries {
public:
    explicit OcclusionQueries_GL(DisplayGL* display) : OcclusionQueries(display) {}
    ~OcclusionQueries_GL() override;

    void disposeResource(bool contextLost) override;
    void restoreResource() override;
    void reserve(int count) override;
    int getCount() const override { return mCount; }
    void beginQuery(int index) override;
    void endQuery() override;
    unsigned int getSamplesPassed(int index) override;

    // The GL names while restored (empty while disposed).
    const std::vector<unsigned int>& getQueriesGL() const { return mQueries; }

private:
    unsigned int queryGL(int index);

    int mCount = 0;
    std::vector<unsigned int> mQueries;
};

} // namespace zolvane::display
