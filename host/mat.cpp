// libmat of the stand-in host: the plug-ins list it as needed and use none of it.
extern "C" int numtbx_mat_placeholder() { return 0; }
