#pragma once
// Scrollers take ← and → for themselves; on a question page those keys turn questions. Every scroll area
// inside `content` hands them to `page` instead (the scrollers keep every other key).
class QWidget;

void passArrowKeysToPage(QWidget* page, QWidget* content);
