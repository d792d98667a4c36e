/*
 * Shows its vertical scroll bar only when the content needs it.
 */
#include "horizontal-scroll-area.hpp"

HScrollArea::HScrollArea(QWidget *parent) : QScrollArea(parent)
{
	setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

HScrollArea::~HScrollArea() = default;
