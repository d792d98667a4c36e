#include "vertical-scroll-area.hpp"

VScrollArea::VScrollArea(QWidget *parent) : QScrollArea(parent)
{
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

VScrollArea::~VScrollArea() = default;
