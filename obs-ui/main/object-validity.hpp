#pragma once
// Whether events may still be delivered to an object. Any live object may
// receive them, unless it was marked invalid (for instance while it is being
// torn down bit by bit).

class QObject;

bool vto_object_is_valid(QObject *object);
// Lasts until the object is destroyed or marked valid again.
void vto_mark_object_invalid(QObject *object);
void vto_mark_object_valid(QObject *object);
