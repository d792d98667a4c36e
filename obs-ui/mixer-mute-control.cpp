/*
 * Keeps one provider in a function-local static and calls it anew for each mixer_mute_control()
 * request.
 */
#include "mixer-mute-control.hpp"

namespace {

mixer_mute_provider &provider_slot()
{
	static mixer_mute_provider provider;
	return provider;
}

} // namespace

void set_mixer_mute_provider(mixer_mute_provider provider)
{
	provider_slot() = std::move(provider);
}

OBSMixerMuteControl *mixer_mute_control()
{
	const mixer_mute_provider &provider = provider_slot();
	return provider ? provider() : nullptr;
}
