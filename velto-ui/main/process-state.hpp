#pragma once
// The studio's process-wide stores that a first use fills (the country, the
// signed-in user, the gpop lists, the notices, the service settings, the
// channel store) put back as a fresh process has them: for test programs
// whose cases share one process, so that no case sees what an earlier one
// left there. The studio itself never calls it.

void vto_frontend_reset_for_testing();
