#include "draw-pen-control.hpp"

namespace {

draw_pen_provider &provider_slot()
{
	static draw_pen_provider provider;
	return provider;
}

} // namespace

void set_draw_pen_provider(draw_pen_provider provider)
{
	provider_slot() = std::move(provider);
}

OBSDrawPenControl *draw_pen_control()
{
	const draw_pen_provider &provider = provider_slot();
	return provider ? provider() : nullptr;
}
