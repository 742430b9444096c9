#ifndef CONSUMER_MATH_VECTOR_H
#define CONSUMER_MATH_VECTOR_H

// The consumer's own vector header, at a path the toolkit also uses for one of its own:
// both must be usable in one program.
struct ConsumerVector {
    double x, y;
};

#endif
