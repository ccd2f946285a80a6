// A minimal loopback host for one stand-in route in the page's tests: reads the whole body, hands the route
// the context the service stand-in gives its routes, and answers 404 for what the route leaves.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import type { GatewayRoute } from '../../tests/stand-ins/service/gateway.mjs';

export interface StandInHost {
  base: string;
  close(): Promise<void>;
}

export async function startStandInHost(route: GatewayRoute): Promise<StandInHost> {
  const server = http.createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', async () => {
      const json = (status: number, value: unknown) => {
        res.writeHead(status, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(value));
      };
      if (!(await route(req, res, { body: Buffer.concat(chunks).toString('utf8'), json, log: [] }))) {
        json(404, { error: 'not found' });
      }
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    base: `http://127.0.0.1:${(server.address() as AddressInfo).port}`,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}
