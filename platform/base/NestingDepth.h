// Readers of files from outside recurse once per level of nesting. Each keeps its depth with
// this guard and refuses input nested deeper than its own limit, so that a hostile file ends in
// a message long before a small thread stack would run out.
#pragma once

template <typename TooDeep> class NestingDepth
{
public:
    // Calls `tooDeep` (which raises) when entering would pass `limit`.
    NestingDepth(int& depth, int limit, TooDeep&& tooDeep) : m_depth(depth)
    {
        if (m_depth >= limit)
            tooDeep();
        ++m_depth;
    }
    ~NestingDepth() { --m_depth; }
    NestingDepth(const NestingDepth&) = delete;
    NestingDepth& operator=(const NestingDepth&) = delete;

private:
    int& m_depth;
};
