// A program built against the installed toolkit: it only needs the umbrella header, and
// its own math/vector.h lives beside the toolkit's.
#include <qvtoolkit.h>

#include "math/vector.h"

#include <cstdio>

int main()
{
    setErrorOutput(QV_ERROUT_STDOUT);
    reportError("qv_Consumer", "main", 1, "The installed toolkit reports through its channels.");
    const ConsumerVector own{3, 4};
    const qv_Vector toolkit(own.x, own.y, 0);
    std::printf("%s\n", formatString("consumer built against qvtoolkit %d.%d, |(%g, %g)| = %g", 0, 1,
                                     own.x, own.y, toolkit.length()).c_str());
    return 0;
}
