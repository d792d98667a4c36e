#include "app-entry.hpp"

#include <libbasekit/basekit-process.h>

int main(int argc, char *argv[])
{
	const int status = velto_main(argc, argv);
	// The daemon that watches us is not our parent and cannot see the status.
	vto_record_exit_status(status);
	return status;
}
