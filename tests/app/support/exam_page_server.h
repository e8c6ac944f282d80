#pragma once
// What an exam page asks of the server in the page tests that show it: the picture at
// uploads/signs/no_entry.png (a sign of our own), an empty question list and the wrong book.
class HttpFixture;

void serveExamPage(HttpFixture& server);
