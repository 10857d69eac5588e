/* Runs only where the machine runs 32-bit x86 programs. */
int main(void)
{
    return 0;
}
