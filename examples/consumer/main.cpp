// A program built against the installed toolkit: it only needs the umbrella header.
#include <qvtoolkit.h>

#include <cstdio>

int main()
{
    setErrorOutput(QV_ERROUT_STDOUT);
    reportError("qv_Consumer", "main", 1, "The installed toolkit reports through its channels.");
    std::printf("%s\n", formatString("consumer built against qvtoolkit %d.%d", 0, 1).c_str());
    return 0;
}
