// Prints the form each vector kernel of this build runs, one "kernel: form"
// line each. The test suite checks every form it finds against the plain one,
// but a build that fell back to the plain form passes it all the same; a cross
// build runs this to show that its suite ran the vector forms.
#include <cstdio>

#include "kcf/correlation/correlation_kernels.h"
#include "kcf/features/feature_kernels.h"
#include "kcf/fft/fft_forms.h"

int main()
{
    std::printf("fft: %s\n", Tracking::FftVectorForm());
    std::printf("features: %s\n", Tracking::DefaultFeatureKernels().name);
    std::printf("correlation: %s\n", Tracking::DefaultCorrelationKernels().name);
    return 0;
}
