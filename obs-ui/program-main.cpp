#include "app-entry.hpp"

int main(int argc, char *argv[])
{
	return velto_main(argc, argv);
}
