// placeholder, replaced as the program is built
