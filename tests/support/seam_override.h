#pragma once

// Puts a test's replacement for one of the program's seams in place for the
// life of the scope, then puts back whatever was there before. `Install`
// puts its argument in place and returns what it replaced.
template <typename Seam, Seam* (*Install)(Seam*)>
class SeamOverride {
public:
    explicit SeamOverride(Seam& replacement) : previous_(Install(&replacement)) {}
    ~SeamOverride() { Install(previous_); }
    SeamOverride(const SeamOverride&) = delete;
    SeamOverride& operator=(const SeamOverride&) = delete;

private:
    Seam* previous_;
};
