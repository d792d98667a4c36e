#include "studio-window.hpp"

namespace {

struct Access {
	studio_window_getter getter;
	studio_window_runner runner;
};

Access &access()
{
	static Access registered;
	return registered;
}

StudioDialogs &dialogs_slot()
{
	static StudioDialogs dialogs;
	return dialogs;
}

} // namespace

void set_studio_window_access(studio_window_getter getter, studio_window_runner runner)
{
	access() = {std::move(getter), std::move(runner)};
}

OBSBasic *studio_window()
{
	const Access &registered = access();
	return registered.getter ? registered.getter() : nullptr;
}

void with_studio_window(const std::function<void(OBSBasic &)> &fn)
{
	const Access &registered = access();
	if (registered.runner)
		registered.runner(fn);
}

void set_studio_dialogs(StudioDialogs dialogs)
{
	dialogs_slot() = std::move(dialogs);
}

const StudioDialogs &studio_dialogs()
{
	return dialogs_slot();
}
