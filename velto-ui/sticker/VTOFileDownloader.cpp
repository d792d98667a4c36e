#include "VTOFileDownloader.h"

VTOFileDownloader *VTOFileDownloader::instance()
{
	static auto *downloader = new VTOFileDownloader;
	return downloader;
}

void VTOFileDownloader::stop()
{
	stopped = true;
}
