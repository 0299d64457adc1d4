/*
 * Keeps GL 1.5 occlusion queries as a display resource. mCount records how many are reserved, and
 * mQueries holds the GL names while restored. reserve only grows the set. While disposed it only
 * records the count, and the names are made on restore, which queryGL triggers lazily.
 */
#include "dis_occlusionqueries_gl.h"

#include <GL/glew.h>

#include <cassert>

#include "dis_glerror.h"
#include "zlv_system.h"

namespace zolvane::display {

OcclusionQueries_GL::~OcclusionQueries_GL()
{
    disposeForDestruction();
}

void OcclusionQueries_GL::disposeResource(bool contextLost)
{
    assert(!mDisposed && "!mDisposed");
    // On a lost context the names went with the context, so they are only forgotten, not deleted.
    if (!contextLost && !mQueries.empty())
        DIS_GL(glDeleteQueries(static_cast<GLsizei>(mQueries.size()), mQueries.data()));
    mQueries.clear();
    mDisposed = true;
}

void OcclusionQueries_GL::restoreResource()
{
    assert(mDisposed && "mDisposed");
    assert(mQueries.empty() && "mQueries.empty()");
    if (mCount > 0) {
        std::vector<unsigned int> made(static_cast<size_t>(mCount), 0u);
        DIS_GL(glGenQueries(static_cast<GLsizei>(made.size()), made.data()));
        mQueries.swap(made);
    }
    mDisposed = false;
}

void OcclusionQueries_GL::reserve(int count)
{
    if (count <= mCount)
        return;
    // No names exist while disposed; restoreResource will make all mCount of them at once.
    if (!mDisposed) {
        const size_t had = mQueries.size();
        std::vector<unsigned int> more(static_cast<size_t>(count) - had, 0u);
        DIS_GL(glGenQueries(static_cast<GLsizei>(more.size()), more.data()));
        mQueries.insert(mQueries.end(), more.begin(), more.end());
    }
    mCount = count;
}

unsigned int OcclusionQueries_GL::queryGL(int index)
{
    // Checks against the reserved count rather than the names held, since the names are empty
    // while disposed.
    if (index < 0 || index >= mCount)
        throw Exception("OcclusionQueries_GL; query %d outside the %d reserved", index, mCount);
    if (mDisposed)
        restoreResource();
    return mQueries[static_cast<size_t>(index)];
}

void OcclusionQueries_GL::beginQuery(int index)
{
    const GLuint query = queryGL(index);
    DIS_GL(glBeginQuery(GL_SAMPLES_PASSED, query));
}

void OcclusionQueries_GL::endQuery()
{
    DIS_GL(glEndQuery(GL_SAMPLES_PASSED));
}

unsigned int OcclusionQueries_GL::getSamplesPassed(int index)
{
    const GLuint query = queryGL(index);
    GLuint samples = 0;
    // GL_QUERY_RESULT blocks until the drawing measured by the query has finished.
    DIS_GL(glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples));
    return samples;
}

} // namespace zolvane::display
