#pragma once
// The one place that builds pages and decides where navigation goes. Pages ask to go somewhere
// through these calls (and await the result where there is one); no page includes another page.
#include <QWidget>

namespace routes {
// The first page of the sign-in flow: the login page.
QWidget* newLoginPage();
// The page shown right after sign-in: loads the vehicle types, then opens home.
QWidget* newPostLoginPage();

// Shows the login page alone: every other page and every open dialog is removed.
void showLoginAlone(QWidget* context);
// Replaces the page holding `from` with the post-login page (after a successful sign-in).
void replaceWithPostLogin(QWidget* from);
// Replaces the page holding `from` with the home page, without animation.
void replaceWithHome(QWidget* from);
} // namespace routes
