/*
 * Runs the tests under Xvfb or offscreen, as VTO_TEST_USES_XVFB decides at compile time.
 */
#include "harness/test-main.h"

int main(int argc, char **argv)
{
#ifdef VTO_TEST_USES_XVFB
	return vto::test::runTestMain(argc, argv, vto::test::TestDisplay::Xvfb);
#else
	return vto::test::runTestMain(argc, argv, vto::test::TestDisplay::Offscreen);
#endif
}
