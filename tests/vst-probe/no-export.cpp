// A module without the scanner's export.

extern "C" __attribute__((visibility("default"))) int ScanSomethingElse(const char *)
{
	return 1;
}
